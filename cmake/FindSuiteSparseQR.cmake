# Finds SuiteSparseQR with CHOLMOD (Debian's libsuitesparse-dev) and makes the imported target
# SuiteSparse::spqr.
find_path(SuiteSparseQR_INCLUDE_DIR NAMES SuiteSparseQR.hpp PATH_SUFFIXES suitesparse)
foreach(c spqr cholmod suitesparseconfig)
  find_library(SuiteSparseQR_${c}_LIBRARY NAMES ${c})
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SuiteSparseQR
  REQUIRED_VARS SuiteSparseQR_INCLUDE_DIR SuiteSparseQR_spqr_LIBRARY
                SuiteSparseQR_cholmod_LIBRARY SuiteSparseQR_suitesparseconfig_LIBRARY)

if(SuiteSparseQR_FOUND AND NOT TARGET SuiteSparse::spqr)
  add_library(SuiteSparse::spqr INTERFACE IMPORTED)
  set_target_properties(SuiteSparse::spqr PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SuiteSparseQR_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${SuiteSparseQR_spqr_LIBRARY};${SuiteSparseQR_cholmod_LIBRARY};${SuiteSparseQR_suitesparseconfig_LIBRARY}")
endif()
mark_as_advanced(SuiteSparseQR_INCLUDE_DIR)
