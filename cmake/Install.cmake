# The documents, the licence, and the packages through which other programs
# find the installed attrlib: find_package(Halvane CONFIG) and pkg-config's
# halvane-attrlib.

file(GLOB HALVANE_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
if(WIN32)
  # Beside halvane.exe, at the top of the archive.
  install(FILES README.md LICENSE DESTINATION .)
  install(FILES ${HALVANE_DOCS} DESTINATION docs)
else()
  # README's links into docs/ still hold; copyright is where Debian keeps a
  # package's licence.
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  install(FILES ${HALVANE_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()

if(NOT HALVANE_INSTALL_LIBRARY)
  return()
endif()

include(CMakePackageConfigHelpers)
set(HALVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Halvane)
install(EXPORT HalvaneTargets NAMESPACE Halvane:: DESTINATION ${HALVANE_CMAKE_DIR})
configure_package_config_file(cmake/HalvaneConfig.cmake.in HalvaneConfig.cmake
                              INSTALL_DESTINATION ${HALVANE_CMAKE_DIR})
# A request for 0.1 is met by any later 0.x, never by 1.0: the interface
# (down to the order of the virtual functions) may change with the major
# version, so a newer major cannot promise to fit.
write_basic_package_version_file(HalvaneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalvaneConfig.cmake ${PROJECT_BINARY_DIR}/HalvaneConfigVersion.cmake
        DESTINATION ${HALVANE_CMAKE_DIR})

file(RELATIVE_PATH HALVANE_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" HALVANE_PC_PREFIX ${HALVANE_PC_PREFIX})
configure_file(cmake/halvane-attrlib.pc.in halvane-attrlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/halvane-attrlib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
