# Release archives of whatever cmake --install puts in place: a Debian
# package on Linux, a zip of halvane.exe and its documents from the Windows
# build. Everything installed goes in, the Python module included when it
# is built.

set(CPACK_PACKAGE_NAME halvane)
set(CPACK_PACKAGE_VENDOR "The Halvane developers")
set(CPACK_PACKAGE_CONTACT "The Halvane developers <halvane@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert attribute files between binary RBF and indented text")
set(CPACK_PACKAGE_DESCRIPTION "Halvane converts attribute files between binary RBF and an \
indented, Lua-like text form, one file or thousands named in a list. The \
package also holds attrlib, the C++20 attribute library it is built on, with \
its headers, a CMake package (find_package(Halvane)) and a pkg-config file \
(halvane-attrlib). MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The programs ship without their debugging sections; the static library
# keeps its symbols, which linking needs.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME halvane-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # libc6, libstdc++6 and libgcc-s1, read from the binaries by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(HALVANE_PYTHON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
  endif()
endif()

include(CPack)
