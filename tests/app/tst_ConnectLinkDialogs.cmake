target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/app/ConnectLinkDialogs.cpp)
target_link_libraries(${name} PRIVATE Qt6::Widgets)
