// Settings reads grouped so that the settings file is looked at once for all of them.
#pragma once

#include <cstdint>

// Makes the reads of this thread while it lives look at the settings file once: a value
// read through several calls (open the key, read the value) costs one look.
class RegistryReadPass {
 public:
  RegistryReadPass();
  ~RegistryReadPass();
  RegistryReadPass(const RegistryReadPass&) = delete;
  RegistryReadPass& operator=(const RegistryReadPass&) = delete;

 private:
  uint64_t outer_;
};
