# `cmake --install build --prefix PREFIX`: the program, its desktop entry (opening project and draft
# files), the MIME types of those files and the icon in the hicolor theme.
include(GNUInstallDirs)
set(QRL_LINUX_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS quorlin-writer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QRL_LINUX_DIR}/com.quorlin.writer.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/art/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME com.quorlin.writer.png)
endforeach()

# The entry names the executable by its full path under the prefix chosen at install time.
install(CODE "
  set(QRL_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorlin-writer\")
  set(apps \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  configure_file(\"${QRL_LINUX_DIR}/com.quorlin.writer.desktop\" \"\${apps}/com.quorlin.writer.desktop\" @ONLY)
  message(STATUS \"Installing: \${apps}/com.quorlin.writer.desktop\")
  # Into a live prefix (not a staging DESTDIR) the desktop's caches are refreshed at once.
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    find_program(UPDATE_MIME update-mime-database)
    find_program(UPDATE_DESKTOP update-desktop-database)
    find_program(UPDATE_ICONS gtk-update-icon-cache)
    if(UPDATE_MIME)
      execute_process(COMMAND \${UPDATE_MIME} \"\${share}/mime\")
    endif()
    if(UPDATE_DESKTOP)
      execute_process(COMMAND \${UPDATE_DESKTOP} \"\${share}/applications\")
    endif()
    if(UPDATE_ICONS AND EXISTS \"\${share}/icons/hicolor/index.theme\")
      execute_process(COMMAND \${UPDATE_ICONS} -q -t \"\${share}/icons/hicolor\")
    endif()
  endif()
")
