# The Debian package, made by CPack from the install rules (cmake/install.cmake):
# `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr; scripts/package does it
# all. A new project version needs a new entry in data/changelog.Debian.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME korva-laserpower)
set(CPACK_PACKAGE_VENDOR KORVA)
set(CPACK_PACKAGE_CONTACT "KORVA Laser Power maintainers <maintainers@korva.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read, chart and record a KORVA laser power meter")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop program for the KORVA hand-held laser power meter. It connects
the meter over Bluetooth Low Energy, shows the live power with statistics and
a power-over-time chart, and records every reading to a session log (CSV).
It has a headless logger for unattended runs, a local HTTP and WebSocket API,
MQTT publishing and a built-in simulated meter.")
set(CPACK_STRIP_FILES ON)

# The Debian revision makes it a non-native package: version 1.1.0-1, changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# dpkg-shlibdeps finds the libraries the program links (Qt, libmosquitto, libc ...). It cannot
# see what is found at run time: the Chinese font for the Simplified Chinese texts and the
# D-Bus that Bluetooth (BlueZ) and notifications go through. The X11 and offscreen Qt platform
# plugins come with libqt6gui6, which shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, dbus")
# The meter is reached through BlueZ; native Wayland windows need Qt's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bluez, qt6-wayland")

include(CPack)
