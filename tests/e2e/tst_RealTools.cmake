# Installs the pinned tools from the npm registry on first use, so it may take minutes.
set_tests_properties(${name} PROPERTIES LABELS "e2e;real-tools" TIMEOUT 1200)
