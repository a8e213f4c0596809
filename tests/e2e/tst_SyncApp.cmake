target_sources(${name} PRIVATE ${extra}/RealApp.cpp)
target_link_libraries(${name} PRIVATE ruk_test_caldav Qt6::DBus)
add_dependencies(${name} ramong ramong-sync)
# The popup it opens takes the focus on the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard TIMEOUT 300)
