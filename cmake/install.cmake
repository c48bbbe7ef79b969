# Installed for a Linux desktop: the program with its help page and a link to the encoder in one
# folder of its own, a command on the PATH, the desktop entry with its icon and AppStream data, a
# manual page and the copyright notice. The Debian package (package.cmake) is the same under /usr.
set(orvellis_program_dir lib/orvellis)
install(TARGETS orvellis RUNTIME DESTINATION ${orvellis_program_dir})
# A stripped install (the package's) also drops the compilers' notes, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${orvellis_program_dir}/orvellis\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(FILES ${PROJECT_SOURCE_DIR}/resources/help.html DESTINATION ${orvellis_program_dir})
# Relative links, so that the tree can be unpacked or staged anywhere (DESTDIR, a package).
install(CODE "
  set(installed_dir \"\${CMAKE_INSTALL_PREFIX}/${orvellis_program_dir}\")
  set(staged_dir \"\$ENV{DESTDIR}\${installed_dir}\")
  file(RELATIVE_PATH encoder \"\${installed_dir}\" \"${LAME_EXECUTABLE}\")
  message(STATUS \"Installing: \${staged_dir}/lame -> \${encoder}\")
  file(CREATE_LINK \"\${encoder}\" \"\${staged_dir}/lame\" SYMBOLIC)
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orvellis -> ../${orvellis_program_dir}/orvellis\")
  file(CREATE_LINK ../${orvellis_program_dir}/orvellis \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orvellis\" SYMBOLIC)
")
# The support address, kept with the window's links, is also the contact of the package's files.
set(product_links ${PROJECT_SOURCE_DIR}/src/forms/product_links.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${product_links})
file(STRINGS ${product_links} support_mail_line REGEX "kSupportMailAddress = \"")
string(REGEX REPLACE ".*kSupportMailAddress = \"([^\"]+)\".*" "\\1" ORVELLIS_SUPPORT_MAIL "${support_mail_line}")
if(NOT ORVELLIS_SUPPORT_MAIL MATCHES "^[^@ ]+@[^@ ]+$")
  message(FATAL_ERROR "no support mail address found in ${product_links}")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/orvellis.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvellis.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.example.orvellis.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog are installed compressed, without a time stamp in the header.
function(orvellis_install_compressed target source name destination)
  set(plain ${CMAKE_BINARY_DIR}/compressed/${name})
  configure_file(${source} ${plain} @ONLY)
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND gzip -9 -n -k -f ${plain}
    DEPENDS ${plain}
    VERBATIM)
  add_custom_target(${target} DEPENDS ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()
orvellis_install_compressed(orvellis_manual_page ${PROJECT_SOURCE_DIR}/resources/orvellis.1 orvellis.1 share/man/man1)
orvellis_install_compressed(orvellis_changelog ${PROJECT_SOURCE_DIR}/resources/changelog changelog share/doc/orvellis)
configure_file(${PROJECT_SOURCE_DIR}/resources/copyright ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION share/doc/orvellis)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvellis.lintian-overrides DESTINATION share/lintian/overrides
        RENAME orvellis)
# What the install rules take from the build comes with the program, so that building it (as
# run.sh does) is enough for `cmake --install` and `cpack`.
add_dependencies(orvellis orvellis_manual_page orvellis_changelog)
