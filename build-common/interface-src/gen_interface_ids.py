#!/usr/bin/env python3
"""Generates the interface identifier table.

Writes build-common/interface-src/interface-RegisterStrings.cpp (the names
registered in this order by the interface module's start-up) and
de-interface/include/ovxinterface/InterfaceIds.h (one constant per name the
interface range owns). Run from anywhere; the outputs are checked in.
"""
import os
import sys

# Registration order: id, name. The ids 4000 to 4267 belong to the interface
# range; the few names other modules own keep those modules' ids (they take
# the place of interface ids that stay unassigned) and are left out of the
# constants header, since the owning module's header binds them.
TABLE = """
4000 activate_document  4001 activate_tool  4002 active_page  4003 active_view  4004 ambient
4005 animation_palette  4006 animation_state  4007 application  4008 application_window
4009 arrow_tool  4010 attach_console_window  4011 attach_splash_screen  4012 auto_rotate
4013 background_color  4014 orvelml_version  4016 check_settings_bool_value  4017 clear_clipboard
4018 clear_document_set  4019 clear_document_stack  4020 clipboard  4021 clipping
4022 close_application  4023 close_document  4024 close_splash_screen  4025 console_window
4026 construction_tool  4027 coordinates_palette  4028 coordinates_tool  4029 copy_to_clipboard
4030 detect_existing_double  4031 diffuse  4032 display_scale  4033 document
4034 document_window  4035 expression_palette  4036 expression_tool  4037 file_dialog
4038 flush_clipboard  4039 font_dialog  2027 font_family  2028 font_point  2029 font_style
4043 free_expression_tool  4044 get_active_document  4045 get_active_tool  4046 get_active_view
4047 get_application_dir  4050 get_child_window_creation_data  4051 get_clipboard_data
4052 get_coordinates_window  4053 get_document_animation_data
4054 get_document_replay_construction_info  4055 get_document_set  4056 get_document_set_size
4057 get_document_stack_size  4058 get_document_values  4059 get_document_workspace_layout
4060 get_edition_coordinates  4061 get_elements_layout  4062 get_expression_window
4063 get_free_points_hilite_mode  4064 get_gview3_info  4065 get_history_values
4066 get_history_window_visibility  4067 get_installed_plugin_info_string  4068 get_light_value
4069 get_menu_info  4070 get_menu_value  4071 get_object_layout_in_window  4072 get_page_info
4073 get_palette_value  4074 get_print_state  4075 get_screen_coordinates  4076 get_screen_window
4077 get_selection_animation_data  4078 get_selection_numerical_precision
4079 get_settings_double_value  4080 get_settings_int_value  4081 get_settings_string_value
4082 get_target_net  4083 get_text_bitmap  4084 get_text_editor_target  4085 get_tool_help
4086 get_tool_info  4087 get_toolbar_info  4088 get_toolbars_info  4089 get_toolset_info
4090 get_tview_info  4091 get_view_info  4092 get_view_values  4093 get_window_info
4094 glrelease_context_data  4095 glrender_document_workspace  4096 glrender_view  4097 gnetview3
4098 gview3  4099 has_clipboard_data  4100 has_modal_dialog  4101 height  4102 help_window
4103 hidden_filter  4104 hide_window  4105 hilite_free_points  4106 history  4107 implicit_tool
4108 in_text  4109 insert_in_document_set  4110 io_settings  4111 is_document_dirty
4112 is_window_shown  4113 layers  4114 layout_workspace  4119 light
4120 link_coordinates_window  4121 load_document  4122 load_document_preview
4123 load_window_info  4124 make_lens_scalable  4125 map_picked_coord_in_window
4126 mark_document_recovery_state  4127 menu  4128 menu_accel  4129 menu_bitmap  4130 menu_state
4131 menu_string  4132 message_box_dialog  4133 notify_animation_state_changed
4134 notify_document_activated  4135 notify_document_deactivated  4136 notify_language_changed
4137 notify_layout_active_changed  4138 notify_menu_activated  4139 notify_menu_dehighlighted
4140 notify_menu_highlighted  4141 notify_replay_construction_state_changed
4142 notify_selection_changed  4143 notify_tool_activated  4144 notify_tool_deactivated
4145 notify_tool_highlighted  4146 notify_window_activated  4147 number  4148 open_text_editor
4149 open_url_in_default_browser  4150 operate_document_stack  4151 optics  4152 page
4153 palette  4154 palette_colors  4155 palette_hexa_base  4156 palette_item_size
4157 palette_rect_width  4158 palette_type  4159 parse_application_file  4160 paste_tool
4161 popup_context_menu  3214 position  4163 print  4164 print_next_tile  4165 print_text
4166 print_to_bitmap  4167 printer_interface  4168 process_expression_window_input
4169 process_input_event  4170 process_label_input_event  4171 projection
2113 query_can_auto_rotate  4173 queue_document_tasks  4174 recover_last_document_state
4175 redefinition_tool  4176 refresh_active_document_window  4177 refresh_window
4178 release_text_bitmap  4179 reload_document_toolbar  4180 remove_or_insert_in_document_set
4181 remove_settings_entry  4182 replay_construction_cycling_mode  4183 replay_construction_enter
4184 replay_construction_palette  4185 replay_construction_process_action
4186 replay_construction_quit  4187 replay_construction_rendering_object_filter
4188 replay_construction_truncate_from_index  4189 request_mouse_move_event
4190 reset_document_state  4191 run_message_box_dialog  4192 run_modal_dialog
4193 run_page_setup_dialog  4194 run_preview_dialog  4195 run_print_dialog  4197 save_window_info
4198 scroll_to_layout_object  4199 set_application_dir  4202 set_clipboard_data
4203 set_default_font  4204 set_document_animation_data  4205 set_document_dirty
4206 set_document_toolbar  4207 set_document_values  4208 set_edit_expression
4209 set_editing_label_cursor_pos  4210 set_edition_coordinates
4211 set_expression_window_visibility  4212 set_free_points_hilite_mode  4213 set_history_values
4214 set_history_window_visibility  4215 set_installed_plugin_info_string  4216 set_light_value
4217 set_menu_value  4218 set_page_info  4219 set_palette_value
4220 set_selection_animation_data  4221 set_selection_numerical_precision
4222 set_settings_double_value  4223 set_settings_int_value  4224 set_settings_string_value
4225 set_toolbar_info  4226 set_toolset_info  4227 set_view_attributes  4228 set_view_values
4229 set_window_info  4230 set_window_menu  4231 set_window_title  4232 set_window_toolbar
4233 settings  4234 settings_dialog  4235 short_desc  4236 show_locked  4237 show_window
4238 size_handle  4239 specular  4240 style_box  4241 submenus  4242 surface_clipping
4243 synthetic_filter  4244 system_clipboard  4245 target_polynet  4246 template_selection_dialog
4247 text_tool  4248 tool  4249 toolbar  4250 toolbar_configuration_dialog  4251 tools
4252 toolset  4253 toolset_bitmap  4254 toolset_string  4255 toolsets  4256 tview
4257 unload_application_constants  4258 update_expression_window_state  4259 update_history_data
4260 update_workspace_layout  4261 view  4262 view_palette  4263 view_selection_dialog
4264 views  4265 width  4266 window  4267 wordwrap  2189 x  2190 y
"""

FIRST_OWN_ID = 4000
LAST_OWN_ID = 4267

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CPP_PATH = os.path.join(HERE, "interface-RegisterStrings.cpp")
HEADER_PATH = os.path.join(ROOT, "de-interface", "include", "ovxinterface", "InterfaceIds.h")


def rows():
    words = TABLE.split()
    if len(words) % 2:
        sys.exit("table: odd number of words")
    out = [(int(words[i]), words[i + 1]) for i in range(0, len(words), 2)]
    names = [n for _, n in out]
    if len(set(names)) != len(names):
        sys.exit("table: a name appears twice")
    ids = [i for i, _ in out]
    if len(set(ids)) != len(ids):
        sys.exit("table: an id appears twice")
    return out


def own(rows_):
    return [(i, n) for i, n in rows_ if FIRST_OWN_ID <= i <= LAST_OWN_ID]


def write_cpp(rows_):
    lines = [
        "// Generated by gen_interface_ids.py: do not edit.",
        "// The names of the interface range, registered in this order.",
        "#include <ovxde/DEConsole.h>",
        "#include <ovxde/DEIdentifiers.h>",
        "",
        "namespace de {",
        "",
        "namespace {",
        "",
        "struct InterfaceString {",
        "    int id;",
        "    const DEWChar* name;",
        "};",
        "",
        "const InterfaceString kInterfaceStrings[] = {",
    ]
    for i, n in rows_:
        lines.append('    {%d, u"%s"},' % (i, n))
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "// Registers every name of the table in order; stops at the first name the",
        "// core refuses (the later names stay unregistered) and answers false.",
        "bool registerInterfaceStrings() {",
        "    for (const InterfaceString& entry : kInterfaceStrings) {",
        "        int status = DESetStringIndex(entry.name, entry.id);",
        '        if (DEFailsHere(status > 0, u"interface-RegisterStrings", __LINE__, u"status > 0")) return false;',
        "    }",
        "    return true;",
        "}",
        "",
        "// Number of names in the table.",
        "int interfaceStringCount() {",
        "    return static_cast<int>(sizeof kInterfaceStrings / sizeof kInterfaceStrings[0]);",
        "}",
        "",
        "}  // namespace de",
        "",
    ]
    with open(CPP_PATH, "w", newline="\n") as f:
        f.write("\n".join(lines))


def write_header(rows_):
    lines = [
        "// Generated by build-common/interface-src/gen_interface_ids.py: do not edit.",
        "// Identifiers of the interface range (classes, messages, attributes and",
        "// elements of the documents, windows, dialogs and the application).",
        "// Names the range shares with other modules keep those modules' constants.",
        "#ifndef OVXINTERFACE_INTERFACEIDS_H",
        "#define OVXINTERFACE_INTERFACEIDS_H",
        "",
    ]
    for i, n in own(rows_):
        lines.append("constexpr int DE_ID_%s = %d;" % (n.upper(), i))
    lines += ["", "#endif", ""]
    os.makedirs(os.path.dirname(HEADER_PATH), exist_ok=True)
    with open(HEADER_PATH, "w", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    r = rows()
    write_cpp(r)
    write_header(r)


if __name__ == "__main__":
    main()
