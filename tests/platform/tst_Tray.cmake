target_link_libraries(${name} PRIVATE Qt6::Widgets)
