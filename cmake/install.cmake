# What `cmake --install` puts where: the program, and on Linux what makes it a desktop program
# (desktop entry, hicolor icons, AppStream metadata, manual page, bash completion) and its
# documents. The translations are compiled into the program as Qt resources (:/i18n), so there
# is nothing to install for them.

include(GNUInstallDirs)
# Folders made by the install are 0755 whatever the umask; files get 0644, programs 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS korva-laserpower RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    # The desktop entry, the metainfo and the icon share the id the program gives the desktop
    # (setDesktopFileName in src/main.cpp), so docks and software centres match them up.
    set(KORVA_APP_ID com.korva.laserpower)
    set(korva_data ${PROJECT_SOURCE_DIR}/data)
    set(korva_images ${PROJECT_SOURCE_DIR}/assets/images)
    # Named after the package, as Debian wants it (GNUInstallDirs' DOCDIR would take the CMake
    # project's name).
    set(korva_docdir ${CMAKE_INSTALL_DATADIR}/doc/korva-laserpower)

    install(FILES ${korva_data}/${KORVA_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${korva_data}/${KORVA_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${korva_images}/korva.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${KORVA_APP_ID}.svg)
    # The PNG sizes are rendered by scripts/make-images and committed.
    foreach(size 16 32 48 64 128 256)
        install(FILES ${korva_images}/icons/korva-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${KORVA_APP_ID}.png)
    endforeach()
    install(FILES ${korva_data}/korva-laserpower.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME korva-laserpower)

    # The manual page and the Debian changelog are installed gzipped, as Debian wants them;
    # -n leaves name and time out, so the same source gives the same bytes.
    find_program(KORVA_GZIP gzip REQUIRED)
    set(korva_compressed ${PROJECT_BINARY_DIR}/compressed)
    set(korva_compressed_files)
    foreach(source ${PROJECT_SOURCE_DIR}/docs/man/korva-laserpower.1
                   ${korva_data}/changelog.Debian)
        get_filename_component(name ${source} NAME)
        add_custom_command(OUTPUT ${korva_compressed}/${name}.gz
                           COMMAND ${CMAKE_COMMAND} -E copy ${source} ${korva_compressed}/${name}
                           COMMAND ${KORVA_GZIP} -9nf ${korva_compressed}/${name}
                           DEPENDS ${source}
                           COMMENT "Compressing ${name}"
                           VERBATIM)
        list(APPEND korva_compressed_files ${korva_compressed}/${name}.gz)
    endforeach()
    add_custom_target(korva_compressed_docs ALL DEPENDS ${korva_compressed_files})

    install(FILES ${korva_compressed}/korva-laserpower.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${korva_data}/copyright ${korva_compressed}/changelog.Debian.gz
            DESTINATION ${korva_docdir})
    install(FILES ${PROJECT_SOURCE_DIR}/examples/korva-logger.service
            DESTINATION ${korva_docdir}/examples)
    install(FILES ${korva_data}/korva-laserpower.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME korva-laserpower)
endif()
