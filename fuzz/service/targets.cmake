# Service readers. fuzz_service_request: one raw HTTP exchange (up to a few pipelined requests)
# through the service's own server setup and routes, signed in as the demo account of a fresh data
# folder. fuzz_service_text: the text tools behind search and the AI routes, and the JSON string
# writer of the answers, directly.
velmor_fuzz_target(fuzz_service_request
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestFuzz.cpp
    LIBRARIES velmor_service_core)
velmor_fuzz_target(fuzz_service_text
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextToolsFuzz.cpp
    LIBRARIES velmor_service_core)
