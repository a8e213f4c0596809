add_dependencies(${name} ramong)
target_link_libraries(${name} PRIVATE Qt6::Gui Qt6::DBus ruk_ui)
target_sources(${name} PRIVATE ${extra}/RealApp.cpp)
# Each row runs on a display of its own with its own panel.
set_tests_properties(${name} PROPERTIES TIMEOUT 120)
