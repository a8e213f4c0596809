# The Debian package of scripts/package.sh, from the same install rules as `cmake --install`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ramong)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Ramong developers <ramong@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "to-do reminder in the system tray, in Korean")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    [=[라몽 keeps short to-dos in a popup under its tray icon. A to-do that starts
with a time phrase (“10분 뒤 전화하기”) reminds at that time, and at fixed
daily times a window lists the open to-dos. A connected AI command-line tool
(claude, codex or gemini) can write a short how-to guide for each to-do.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${RUK_HOMEPAGE_URL})
# The libraries' packages come from what the binary links (dpkg-shlibdeps); the rest is what
# it needs at run time without linking it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-noto-cjk, hicolor-icon-theme, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
include(CPack)
