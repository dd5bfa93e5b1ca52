# Install rules and CPack: `make dist` packs the Windows build into a ZIP and
# the native release build into a Debian package and a tarball, all named
# with the project's version.
#
#   Quorin-<version>-win64.zip           Quorin.exe, support files, Quorin.ini, read-me, monitoring/
#   quorin_<version>_amd64.deb           /usr/lib/quorin, /etc/quorin, /var/lib/quorin, systemd unit,
#                                        /usr/share/quorin/monitoring
#   Quorin-<version>-linux-x86_64.tar.gz the same program for other distributions
#
# The stand-in lmutil is a test tool and goes into none of them.

set(QUORIN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(QUORIN_STAGING ${CMAKE_BINARY_DIR}/packaging)
list(TRANSFORM QUORIN_SUPPORT_FILES PREPEND ${QUORIN_SUPPORT_DIR}/ OUTPUT_VARIABLE quorin_support_paths)
# The Grafana dashboard and the Prometheus alert rules (with their tests),
# for the monitoring server rather than for Quorin itself.
set(quorin_monitoring_files ${PROJECT_SOURCE_DIR}/monitoring/quorin-dashboard.json
    ${PROJECT_SOURCE_DIR}/monitoring/quorin-alerts.yml
    ${PROJECT_SOURCE_DIR}/monitoring/quorin-alerts.test.yml)

set(CPACK_PACKAGE_NAME Quorin)
set(CPACK_PACKAGE_VENDOR "the Quorin authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FlexNet licence server monitor that writes static web pages")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # Windows: one folder to unpack beside lmutil.exe. Notepad wants CR LF.
  configure_file(${QUORIN_PACKAGING}/windows/Quorin.ini ${QUORIN_STAGING}/Quorin.ini
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${QUORIN_PACKAGING}/windows/README-Windows.txt
                 ${QUORIN_STAGING}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS Quorin RUNTIME DESTINATION .)
  install(FILES ${quorin_support_paths} ${QUORIN_STAGING}/Quorin.ini
                ${QUORIN_STAGING}/README-Windows.txt DESTINATION .)
  install(DIRECTORY DESTINATION html)
  install(FILES ${quorin_monitoring_files} DESTINATION monitoring)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Quorin-${PROJECT_VERSION}-win64)
  include(CPack)
  return()
endif()

# Linux: two layouts of the same files, one install component each; the
# per-generator file below picks the component.
#   portable: one directory, as on Windows (the tarball);
#   deb: the Debian places, Quorin.ini reached through a link beside the program.
#   The Metrics: example of the deb is a file the hardened service may write.
foreach(layout portable deb)
  if(layout STREQUAL "portable")
    set(QUORIN_HTML_PATH html)
    set(QUORIN_METRICS_EXAMPLE /var/lib/prometheus/node-exporter/quorin.prom)
    set(QUORIN_METRICS_NOTE "The user that runs Quorin must be\n; able to write there.")
  else()
    set(QUORIN_HTML_PATH /var/lib/quorin)
    set(QUORIN_METRICS_EXAMPLE /var/lib/quorin/quorin.prom)
    set(QUORIN_METRICS_NOTE "The service may write only in\n; /var/lib/quorin, unless a drop-in allows more (see the README).")
  endif()
  configure_file(${QUORIN_PACKAGING}/linux/Quorin.ini ${QUORIN_STAGING}/${layout}/Quorin.ini @ONLY)
endforeach()
configure_file(${QUORIN_PACKAGING}/linux/README-Linux.txt ${QUORIN_STAGING}/portable/README-Linux.txt @ONLY)

install(TARGETS Quorin RUNTIME DESTINATION . COMPONENT portable)
install(FILES ${quorin_support_paths} ${QUORIN_STAGING}/portable/Quorin.ini
              ${QUORIN_STAGING}/portable/README-Linux.txt
        DESTINATION . COMPONENT portable)
install(DIRECTORY DESTINATION html COMPONENT portable)
install(FILES ${quorin_monitoring_files} DESTINATION monitoring COMPONENT portable)

# The Debian changelog and the README, compressed as Debian wants them: best,
# without a time stamp.
configure_file(${QUORIN_PACKAGING}/debian/changelog.in ${QUORIN_STAGING}/deb/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/README.md ${QUORIN_STAGING}/deb/README.md COPYONLY)
foreach(doc changelog README.md)
  execute_process(COMMAND gzip -9nf ${QUORIN_STAGING}/deb/${doc} RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${doc} for the Debian package")
  endif()
endforeach()
file(MAKE_DIRECTORY ${QUORIN_STAGING}/deb/link)
file(CREATE_LINK /etc/quorin/Quorin.ini ${QUORIN_STAGING}/deb/link/Quorin.ini SYMBOLIC)

install(TARGETS Quorin RUNTIME DESTINATION usr/lib/quorin COMPONENT deb)
install(FILES ${quorin_support_paths} ${QUORIN_STAGING}/deb/link/Quorin.ini
        DESTINATION usr/lib/quorin COMPONENT deb)
install(FILES ${QUORIN_STAGING}/deb/Quorin.ini DESTINATION etc/quorin COMPONENT deb)
install(FILES ${QUORIN_PACKAGING}/debian/quorin.service DESTINATION lib/systemd/system COMPONENT deb)
install(FILES ${QUORIN_PACKAGING}/debian/copyright ${QUORIN_STAGING}/deb/changelog.gz
              ${QUORIN_STAGING}/deb/README.md.gz
        DESTINATION usr/share/doc/quorin COMPONENT deb)
install(DIRECTORY DESTINATION var/lib/quorin COMPONENT deb)
install(FILES ${quorin_monitoring_files} DESTINATION usr/share/quorin/monitoring COMPONENT deb)

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_per_generator.cmake)
set(CPACK_QUORIN_TARBALL_NAME Quorin-${PROJECT_VERSION}-linux-x86_64)

set(CPACK_DEBIAN_PACKAGE_NAME quorin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorin maintainers <quorin@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorin asks FlexNet licence servers for their status through lmutil at a
fixed interval and turns each report into four static web pages: the
servers, the products with their licences issued and in use, who holds
them, and who holds an Autodesk Vault licence today. It also keeps a daily
tab-separated usage log. The pages are written to /var/lib/quorin for any
web server to serve. lmutil itself comes with the licence server software.")
# The program links libstdc++ and libgcc statically; the C library is found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts manage the service through deb-systemd-helper and
# deb-systemd-invoke, which came with this version of init-system-helpers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${QUORIN_PACKAGING}/debian/conffiles ${QUORIN_PACKAGING}/debian/postinst
    ${QUORIN_PACKAGING}/debian/prerm ${QUORIN_PACKAGING}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
