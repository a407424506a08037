# Debian packages: kestrelworkshop-client (program, hook and sound libraries, desktop files) and
# kestrelworkshop-service (reference service with its systemd unit). scripts/package.sh runs it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrelworkshop)
set(CPACK_PACKAGE_VENDOR KestrelWorkshop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KestrelWorkshop Team <packages@kestrelworkshop.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client service)
set(CPACK_COMPONENTS_GROUPING IGNORE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.kestrelworkshop.com/)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME kestrelworkshop-client)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION net)
# Qt's platform plugin for Wayland sessions; the libraries come from shlibdeps
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qtwayland5")
# Qt's translations of its standard dialog texts
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qttranslations5-l10n")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "team room client for the KestrelWorkshop service
The Team Room client signs in to the KestrelWorkshop team-work service,
lists the user's teams and their members with status and memo, and
tracks working time for one team at a time: keyboard and mouse counts
per minute and a desktop capture every 9 or 11 minutes go to the team's
work diary, or to an offline store when the service cannot be reached.
.
It also offers memo reminders, screen snaps, one-to-one chat, global hot
keys and a tray menu.")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME kestrelworkshop-service)
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVICE_DESCRIPTION
    "reference service for the KestrelWorkshop Team Room client
A self-contained Team Room service in one process: an HTTPS server for
the client's API, web pages and pictures, and an XMPP chat server. It
creates its own certificate authority on first start. A systemd unit
runs it as an unprivileged user on the loopback interface.")

include(CPack)
