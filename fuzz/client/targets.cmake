# The client's readers of outside data; each target links the program's own library and calls the
# functions the program calls. Corpus: fuzz/corpus/<target>/.
function(velmor_client_fuzz_target name source)
    velmor_fuzz_target(${name}
        SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FuzzSupport.cpp
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FuzzSupport.h
        LIBRARIES velmor_core)
endfunction()

velmor_client_fuzz_target(client_body BodyFuzz.cpp)
velmor_client_fuzz_target(client_notes_page NotesPageFuzz.cpp)
velmor_client_fuzz_target(client_attachments AttachmentsFuzz.cpp)
velmor_client_fuzz_target(client_file_name FileNameFuzz.cpp)
velmor_client_fuzz_target(client_categories_tags CategoriesTagsFuzz.cpp)
velmor_client_fuzz_target(client_profile ProfileFuzz.cpp)
velmor_client_fuzz_target(client_plans_payments PlansPaymentsFuzz.cpp)
velmor_client_fuzz_target(client_notifications NotificationsFuzz.cpp)
velmor_client_fuzz_target(client_html HtmlFuzz.cpp)

# The formatted editor draws text, so it needs the GUI application object: its own initializer.
velmor_fuzz_target(client_formatted_body
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormattedBodyFuzz.cpp
    LIBRARIES velmor_core)
