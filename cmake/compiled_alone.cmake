# Sources compiled on their own instead of in a batch with their neighbours (see DARV_UNITY).
#
# In a batch, the files' anonymous namespaces and static functions share one unit. Each file
# below defines a file-local helper or type under the same name as one in a file it would share
# a batch with: with the same signature the batch would not compile, and with another one the
# two would become overloads of each other, so a call could quietly reach its neighbour's.
set(DARV_COMPILED_ALONE
  # is_blank
  darv-formats/src/fountain.cpp
  # Piece
  darv-formats/src/fountain_keep.cpp
  # Case
  darv-formats/tests/fountain_keep_test.cpp
  # names darv::app::testing from inside darv::app::panels, which a neighbour's testing hides
  apps/darv/tests/panels/breakdown_test.cpp
  # It includes the library's headers with NDEBUG defined: they must not have been read before.
  darv-core/tests/result_test.cpp
  # They include X11's headers, whose macros (None, Status, Bool, True) would rename what the
  # files after them in a batch declare.
  darv-ui/src/sdl_window.cpp
  darv-ui/src/x11_full_screen.cpp
  darv-ui/src/x11_move.cpp
  darv-ui/tests/support/x_read_back.cpp
  apps/darv/tests/program/window_test.cpp
  # Inside namespace darv they name GoogleTest's `testing`, which the tests' own
  # darv::<component>::testing hides in the files after one that declares it.
  darv-platform/tests/captured_run_test.cpp
  darv-render/tests/pixels_test.cpp
  darv-render/tests/workers_test.cpp
  # is_valid_utf8, make_valid_utf8
  darv-core/src/text.cpp
  # is_ascii
  darv-editor/src/find.cpp
  # write_title_page, Align
  darv-formats/src/fdx_writer.cpp
  darv-formats/src/fountain_writer.cpp
  darv-formats/src/text.cpp
  # script_of
  darv-formats/tests/fdx_writer_test.cpp
  darv-formats/tests/fountain_writer_test.cpp
  # system_error, write_all
  darv-platform/src/files.cpp
  # Pixel
  darv-render/tests/page_renderer_test.cpp
  # write_block
  darv-store/src/script_rows.cpp
  # offset_of
  darv-ui/tests/virtual_column_test.cpp
  # file_name_text (also in document_actions.cpp)
  apps/darv/src/documents/exporting.cpp
  # repaginate, set_zoom and the other page helpers of app_pages.cpp
  apps/darv/src/pages/page_images.cpp
  # Slot, CardInput
  apps/darv/src/panels/alternates_panel.cpp
  apps/darv/src/panels/comment_cards.cpp
  apps/darv/src/panels/comments_panel.cpp
  apps/darv/src/panels/profile_panel.cpp
  apps/darv/src/panels/rename_panel.cpp
  apps/darv/src/panels/scene_note_panel.cpp
  apps/darv/src/panels/title_page_panel.cpp
  # two_scenes, panel_program, scenes, headings_of, named, today
  apps/darv/tests/panels/notes_test.cpp
  apps/darv/tests/panels/panels_view_test.cpp
  apps/darv/tests/panels/rail_test.cpp
  apps/darv/tests/panels/report_test.cpp
  apps/darv/tests/panels/stats_test.cpp
  # caret_blink_period: text_input/focus.h's caret phase (500 ms) against app/subscription.h's
  # blink tick (530 ms), both in darv::app
  apps/darv/tests/area/text_area_test.cpp
  # three_episodes, texts_of
  apps/darv/tests/serial/serial_commands_test.cpp
  apps/darv/tests/serial/serial_figures_test.cpp
)

foreach(file ${DARV_COMPILED_ALONE})
  # The property belongs to the folder whose CMakeLists makes the file's target.
  if(file MATCHES "^apps/darv/")
    set(folder apps/darv)
  else()
    string(REGEX REPLACE "/.*" "" folder ${file})
  endif()
  if(EXISTS ${DARV_SOURCE_ROOT}/${file} AND EXISTS ${DARV_SOURCE_ROOT}/${folder}/CMakeLists.txt)
    set_source_files_properties(${DARV_SOURCE_ROOT}/${file} DIRECTORY ${DARV_SOURCE_ROOT}/${folder}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endforeach()
