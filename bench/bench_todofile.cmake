# The load floor parses with simdjson directly.
find_package(simdjson REQUIRED)
target_link_libraries(${name} PRIVATE simdjson::simdjson)
