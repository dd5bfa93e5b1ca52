# Read by cpack once per generator: the Debian package takes the Debian
# layout, the tarball the one-directory layout (see packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_QUORIN_TARBALL_NAME})
  set(CPACK_ARCHIVE_FILE_NAME ${CPACK_QUORIN_TARBALL_NAME})
endif()
