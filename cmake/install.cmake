# What `make install` puts where, and the Debian package `make deb` builds
# from the same rules with CPack.
include(GNUInstallDirs)

# The data folder and the example scenes go to share/retroray. The scenes are
# not put under share/doc: systems that leave documentation out would drop
# them, and the man page points at them.
set(RETRORAY_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/retroray)
# The installed program finds its data folder from its own bin directory.
file(RELATIVE_PATH RETRORAY_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/retroray)
target_compile_definitions(retroray PRIVATE RETRORAY_DATA_FROM_BIN="${RETRORAY_DATA_FROM_BIN}")

# Man pages, compressed as Debian keeps them; -n leaves out the name and time
# stamp, so every build gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(RETRORAY_MAN_PAGES "")
foreach(page retroray.1 bsvtool.1)
  set(out ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/man/${page} ${out}
    COMMAND ${GZIP_PROGRAM} -9nf ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND RETRORAY_MAN_PAGES ${out}.gz)
endforeach()
add_custom_target(retroray_man ALL DEPENDS ${RETRORAY_MAN_PAGES})

install(TARGETS retroray bsvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/data/ DESTINATION ${RETRORAY_INSTALL_DATA}
        PATTERN ".stamp" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/scenes/ DESTINATION ${RETRORAY_INSTALL_DATA}/scenes
        FILES_MATCHING PATTERN "*.scn")
install(FILES ${RETRORAY_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: installed under /usr, its dependencies read from the
# shared libraries the two programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME retroray)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ray tracer with an interactive scene editor, on an emulated PC")
set(CPACK_PACKAGE_DESCRIPTION
    "retroray reads a scene written as plain text and traces it with shadows, mirror\n"
    "reflections, transparency, textures and bump maps in 640x480 high colour, in a\n"
    "window or headless with input scripts and PNG screenshots. Its scene editor runs\n"
    "in 320x200 with 256 colours. bsvtool makes and inspects its .bsv images.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "retroray maintainers <maintainers@retroray.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads SDL when it opens rather than linking it, so the library
# reader cannot see it; the package names it itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
