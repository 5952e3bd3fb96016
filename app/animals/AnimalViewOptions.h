// The main window's view options, which every list of animals and the clipboards' animal
// sets honour, and the animal counts of the last fill of an animal list.
#pragma once

#include <cstdint>

// View options of the main window (MenuFlags).
enum : uint32_t {
  kMenuHideNotActive = 0x1,
  kMenuHideNotOwned = 0x2,
  kMenuShowIdsIdFirst = 0x4,
  kMenuShowIdsTypeFirst = 0x8,
  kMenuShowAltNames = 0x10,
  kMenuHideEmptyDetails2 = 0x20,
};

extern uint32_t MenuFlags;
// Written by every fill of an animal list: animals matched before the Hide options, and
// animals put in the list.
extern int AnimalsTotal;
extern int AnimalsShown;
