add_dependencies(${name} ramong)
# Keys typed with xdotool go to whichever window has the focus on the shared display; the link
# test installs this build, which writes its install_manifest.txt.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "x11-keyboard;install" TIMEOUT 300)
