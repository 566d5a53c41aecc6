# What both hosts decide alike (panel/), compiled into each: the bench's core
# library and gaugehost's. One list, so the two hosts cannot drift apart.
set(PANEL_SOURCES
    ${PROJECT_SOURCE_DIR}/panel/config/config_lines.cpp ${PROJECT_SOURCE_DIR}/panel/config/panel_config.cpp
    ${PROJECT_SOURCE_DIR}/panel/edit/panel_edit.cpp ${PROJECT_SOURCE_DIR}/panel/edit/edit_plan.cpp
    ${PROJECT_SOURCE_DIR}/panel/edit/window_edit.cpp ${PROJECT_SOURCE_DIR}/panel/still/gauge_name.cpp
    ${PROJECT_SOURCE_DIR}/panel/check/panel_check.cpp ${PROJECT_SOURCE_DIR}/panel/check/check_record.cpp
    ${PROJECT_SOURCE_DIR}/panel/check/check_fixes.cpp
    ${PROJECT_SOURCE_DIR}/panel/still/pe_bytes.cpp ${PROJECT_SOURCE_DIR}/panel/still/still_gauge.cpp
    ${PROJECT_SOURCE_DIR}/panel/still/still_picture.cpp
    ${PROJECT_SOURCE_DIR}/panel/make/gauge_description.cpp ${PROJECT_SOURCE_DIR}/panel/make/gauge_writer.cpp
    ${PROJECT_SOURCE_DIR}/panel/make/made_resources.cpp ${PROJECT_SOURCE_DIR}/panel/make/exact_scale.cpp)
