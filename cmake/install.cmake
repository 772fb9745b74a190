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

# Man pages and the changelog, compressed as Debian keeps them; -n leaves out
# the name and time stamp, so every build gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(retroray_compressed source out_var)
  get_filename_component(name ${source} NAME)
  set(out ${PROJECT_BINARY_DIR}/doc/${name})
  add_custom_command(
    OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${out}
    COMMAND ${GZIP_PROGRAM} -9nf ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  set(${out_var} ${out}.gz PARENT_SCOPE)
endfunction()
retroray_compressed(docs/man/retroray.1 RETRORAY_MAN_RETRORAY)
retroray_compressed(docs/man/bsvtool.1 RETRORAY_MAN_BSVTOOL)
set(RETRORAY_MAN_PAGES ${RETRORAY_MAN_RETRORAY} ${RETRORAY_MAN_BSVTOOL})
retroray_compressed(cmake/debian/changelog RETRORAY_CHANGELOG)
add_custom_target(retroray_docs ALL DEPENDS ${RETRORAY_MAN_PAGES} ${RETRORAY_CHANGELOG})

# The copyright file in Debian's machine-readable form, its licence text taken
# from LICENSE: every line indented by one blank, an empty one written " .".
set(CPACK_PACKAGE_CONTACT "retroray maintainers <maintainers@retroray.invalid>")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE RETRORAY_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${RETRORAY_LICENSE}")
set(RETRORAY_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${RETRORAY_LICENSE}" "Permission is hereby granted" start)
if(RETRORAY_COPYRIGHT STREQUAL "" OR start EQUAL -1)
  message(FATAL_ERROR "LICENSE has no copyright line or no permission text")
endif()
string(SUBSTRING "${RETRORAY_LICENSE}" ${start} -1 RETRORAY_LICENSE_TEXT)
string(STRIP "${RETRORAY_LICENSE_TEXT}" RETRORAY_LICENSE_TEXT)
string(REPLACE "\n" "\n " RETRORAY_LICENSE_TEXT " ${RETRORAY_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" RETRORAY_LICENSE_TEXT "${RETRORAY_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)

install(TARGETS retroray bsvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/data/ DESTINATION ${RETRORAY_INSTALL_DATA}
        PATTERN ".stamp" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/scenes/ DESTINATION ${RETRORAY_INSTALL_DATA}/scenes
        FILES_MATCHING PATTERN "*.scn")
install(FILES ${RETRORAY_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README with what it links to: the pictures and pages of docs/ (the
# man pages are installed as such), and the example scenes the gallery links
# through a link to where they are installed.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/copyright ${RETRORAY_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        PATTERN man EXCLUDE)
file(RELATIVE_PATH RETRORAY_SCENES_FROM_DOC ${CMAKE_INSTALL_FULL_DOCDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/retroray/scenes)
file(CREATE_LINK ${RETRORAY_SCENES_FROM_DOC} ${PROJECT_BINARY_DIR}/doc/scenes SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/doc/scenes DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: installed under /usr, its dependencies read from the
# shared libraries the two programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME retroray)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian's lines are at most 80 columns, the leading blank included.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ray tracer with an interactive scene editor, on an emulated PC")
set(CPACK_PACKAGE_DESCRIPTION
    "retroray reads a scene written as plain text and traces it with shadows,\n"
    "mirror reflections, transparency, textures and bump maps in 640x480 high\n"
    "colour, in a window or headless with input scripts and PNG screenshots.\n"
    "Its scene editor runs in 320x200 with 256 colours. bsvtool makes and\n"
    "inspects its .bsv images.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads SDL when it opens rather than linking it, so the library
# reader cannot see it; the package names it itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
# An animation exported as a video is made by ffmpeg, started when asked for.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
