# Finds SuiteSparse KLU (Debian's libsuitesparse-dev ships neither CMake config files nor .pc
# files) and makes the imported target SuiteSparse::klu with its ordering libraries.
find_path(SuiteSparse_INCLUDE_DIR NAMES klu.h PATH_SUFFIXES suitesparse)
foreach(c suitesparseconfig amd colamd btf klu)
  find_library(SuiteSparse_${c}_LIBRARY NAMES ${c})
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SuiteSparseKLU
  REQUIRED_VARS SuiteSparse_INCLUDE_DIR SuiteSparse_klu_LIBRARY SuiteSparse_amd_LIBRARY
                SuiteSparse_colamd_LIBRARY SuiteSparse_btf_LIBRARY
                SuiteSparse_suitesparseconfig_LIBRARY)

if(SuiteSparseKLU_FOUND AND NOT TARGET SuiteSparse::klu)
  foreach(c suitesparseconfig amd colamd btf klu)
    add_library(SuiteSparse::${c} UNKNOWN IMPORTED)
    set_target_properties(SuiteSparse::${c} PROPERTIES
      IMPORTED_LOCATION "${SuiteSparse_${c}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${SuiteSparse_INCLUDE_DIR}")
  endforeach()
  target_link_libraries(SuiteSparse::klu INTERFACE
    SuiteSparse::amd SuiteSparse::colamd SuiteSparse::btf SuiteSparse::suitesparseconfig)
endif()
mark_as_advanced(SuiteSparse_INCLUDE_DIR)
