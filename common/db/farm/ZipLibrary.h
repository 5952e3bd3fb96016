// The zip library, loaded when the first archive is opened (backups and restores) rather
// than with the program: it pulls in compression and crypto libraries that a start does
// not need.
#pragma once

#include <QString>

#include <zip.h>

// The functions the archives use: X(name) for each zip_<name>.
#define ACRE_ZIP_FUNCTIONS(X)                                                                                      \
  X(open) X(close) X(discard) X(get_error) X(error_code_zip) X(error_init_with_code) X(error_fini)               \
  X(error_strerror) X(get_num_entries) X(get_name) X(stat_index) X(file_add) X(file_get_comment)                 \
  X(file_set_comment) X(file_get_error) X(fopen_index) X(fread) X(fclose) X(set_file_compression) X(source_file) \
  X(source_free) X(register_progress_callback_with_state) X(register_cancel_callback_with_state)                  \
  X(source_function_create) X(open_from_source) X(source_filep_create) X(file_get_external_attributes)

struct ZipLibrary {
#define ACRE_ZIP_MEMBER(name) decltype(&::zip_##name) name = nullptr;
  ACRE_ZIP_FUNCTIONS(ACRE_ZIP_MEMBER)
#undef ACRE_ZIP_MEMBER
};

// The library with every function found, loaded at the first call; null (and `error`,
// when given, says why) when it cannot be loaded.
const ZipLibrary* LoadZipLibrary(QString* error);
