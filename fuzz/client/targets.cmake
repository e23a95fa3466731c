# The client's readers of outside data; each target links the program's own library and calls the
# functions the program calls. Corpus: fuzz/corpus/<target>/.
set(client_fuzz_support ${CMAKE_CURRENT_LIST_DIR}/FuzzSupport.h)
velmor_fuzz_target(client_body
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BodyFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_notes_page
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotesPageFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_attachments
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AttachmentsFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_file_name
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileNameFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_categories_tags
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CategoriesTagsFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_profile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_plans_payments
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlansPaymentsFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_notifications
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotificationsFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
velmor_fuzz_target(client_html
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlFuzz.cpp ${client_fuzz_support} LIBRARIES velmor_core)
