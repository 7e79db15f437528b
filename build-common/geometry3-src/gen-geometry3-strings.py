#!/usr/bin/env python3
"""Generates the identifier table of the geometry3 module.

Writes geometry3-RegisterStrings.cpp (beside this script) and
de-geometry3/include/ovxgeometry3/Geometry3Ids.h from the names below.

The names are bound in ascending byte order: the n-th name has the id
3000 + n. Five names already belong to the base module; they are bound again
with their base ids, and the ids of their places stay unbound. Run it again
after changing the lists; the output is checked in.
"""

import os
import sys

FIRST_ID = 3000

# Names owned by this module (classes, messages, attributes, elements).
MODULE_NAMES = [
    "angle_by_circle_arc3", "angle_by_line_and_plane3", "angle_by_three_points3", "angle_mark3",
    "apply_inversion3", "apply_transfo3", "arc_position", "area_of_object3",
    "arrowhint3", "azimuth", "box_by_two_points3", "circle_arc_by_three_points3",
    "circle_by_axis_and_point3", "circle_by_three_points3", "circle_by_two_spheres3", "circle_on_plane_by_center_and_point3",
    "circle_on_plane_by_center_and_radius3", "class_name", "clear_trace3", "compatibility_repair_folding_context",
    "computation_method", "compute_area3", "compute_distance3", "compute_length3",
    "compute_volume3", "cone_by_conic_and_point3", "conic3", "conic_by_five_coplanar_lines3",
    "conic_by_five_coplanar_points3", "conic_by_quadric_and_plane3", "conic_of_subconic3", "cylinder_by_axis_and_point3",
    "cylinder_product_of_conic_and_line3", "cylinder_product_of_conic_and_vector3", "distance_between_two_objects3", "distance_mark3",
    "dotprod_of_two_vectors3", "edge_of_polynet3", "edge_of_subplane3", "elevation",
    "face", "face_of_polynet3", "folding_state", "free_crystal_ball3",
    "free_lens", "free_point_in_space3", "free_point_on_conic3", "free_point_on_line3",
    "free_point_on_plane3", "free_point_on_quadric3", "get_affine_double_coordinates", "get_angle_mark3_info",
    "get_barycenter", "get_conic3_info", "get_dilation_factor", "get_distance_mark3_info",
    "get_folding_context", "get_lens_matrix", "get_lens_scale", "get_locus1d3_info",
    "get_polynet3_info", "get_quadric3_info", "get_size_trace3", "get_subconic3_info",
    "get_subline3_info", "get_subplane3_info", "get_transfo3_double_value", "get_vector3_info",
    "get_vertices_coordinates_from_current_rep_110", "half_plane_by_line_and_point3", "half_plane_by_three_points3", "in_angle",
    "in_arc", "in_axis", "in_center", "in_circle",
    "in_circles", "in_conic", "in_coords", "in_driver",
    "in_end", "in_factor", "in_line", "in_lines",
    "in_origin", "in_plane", "in_planes", "in_point",
    "in_points", "in_polynet", "in_quadric", "in_radius",
    "in_ratio_objects", "in_real", "in_segment", "in_sphere",
    "in_spheres", "in_subconic", "in_subline", "in_subplane",
    "in_support", "in_surfaces", "in_tracer", "in_vector",
    "in_vectors", "initialize_classid_trace3", "invert", "label_anchor",
    "label_arc_anchor", "label_of_angle_mark3", "label_of_conic3", "label_of_distance_mark3",
    "label_of_line3", "label_of_plane3", "label_of_point3", "label_of_polynet3",
    "label_of_quadric3", "label_of_subconic3", "label_of_subline3", "label_of_subplane3",
    "label_of_vector3", "label_poly_anchor", "length_of_object3", "lens",
    "line3", "line_by_two_planes3", "line_by_two_points3", "line_of_subline3",
    "line_of_vector3", "line_parallel_to_line_by_point3", "line_perpendicular_to_line_by_point3", "line_perpendicular_to_line_in_plane_by_point3",
    "line_perpendicular_to_plane_by_point3", "locus1d3", "locus_of_point_driven_by_object3", "mode",
    "move_locus_driver", "object_image_by_axis_and_angle_rotation3", "object_image_by_axis_and_points_rotation3", "object_image_by_center_and_factor_inversion3",
    "object_image_by_dilation3", "object_image_by_line_reflection3", "object_image_by_plane_reflection3", "object_image_by_point_reflection3",
    "object_image_by_reference_sphere_inversion3", "object_image_by_translation3", "orientation", "origin",
    "out_angle_mark", "out_conic", "out_distance_mark", "out_lens",
    "out_line", "out_locus", "out_plane", "out_point",
    "out_points", "out_polynet", "out_quadric", "out_subconic",
    "out_subline", "out_subplane", "out_trace", "out_transfo",
    "out_vector", "panning", "parallel_lens", "pcoef",
    "photo_lens", "plane3", "plane_bisector_by_three_points3", "plane_by_line_and_point3",
    "plane_by_three_points3", "plane_by_two_coplanar_lines3", "plane_of_subplane3", "plane_parallel_to_plane_by_point3",
    "plane_perpendicular_bisector_of_segment3", "plane_perpendicular_bisector_of_two_points3", "plane_perpendicular_to_line_by_point3", "point3",
    "point_by_line_and_plane3", "point_by_real_and_conic3", "point_by_real_and_line3", "point_by_three_numbers3",
    "point_by_three_planes3", "point_by_two_coplanar_lines3", "point_middle_of_segment3", "point_middle_of_two_points3",
    "pointhint3", "points_by_circle_and_sphere3", "points_by_line_and_conic3", "points_by_line_and_quadric3",
    "points_by_plane_and_conic3", "points_by_three_surfaces3", "points_by_two_circles3", "points_by_two_coplanar_circles3",
    "polar_line_by_point_and_conic3", "polar_plane_by_point_and_quadric3", "polar_point_by_line_and_conic3", "polar_point_by_plane_and_quadric3",
    "poly_position", "polygon_by_n_coplanar_points3", "polynet3", "polynet_by_polygon_and_point3",
    "polynet_convex_by_n_points3", "polynet_copy_by_three_points3", "polynet_free_folding_from_polynet3", "polynet_intersection_with_half_space3",
    "polynet_intersection_with_visible_half_space3", "polynet_product_of_subplane_and_vector3", "position", "push_object_in_trace3",
    "quadric3", "query_accept_locked_bit", "query_area3_target", "query_can_be_locus_driver",
    "query_define_dilation_factor", "query_distance3_source", "query_distance3_target", "query_get_barycenter",
    "query_inversion3_target", "query_length3_target", "query_set_affine_double_coordinates_target", "query_set_affine_double_coordinates_values",
    "query_set_projection_center", "query_trace3_source", "query_transfo3_target", "query_volume3_target",
    "ray_by_two_points3", "reference_polynet_on_plane_by_face_center_and_point3", "reference_polynet_on_regular_polygon3", "regular_polygon_by_axis_and_point3",
    "regular_polygon_on_plane_by_center_and_point3", "reset_folding_context", "scale", "sector_by_three_points3",
    "segment_by_two_points3", "set_affine_double_coordinates", "set_angle_mark3_info", "set_arrowhint_info",
    "set_conic3_info", "set_distance_mark3_info", "set_fpis_creation_info", "set_lens_scale",
    "set_pointhint_info", "set_polynet3_info", "set_polynet_copy_orientation", "set_projection_center",
    "set_quadric3_info", "set_size_trace3", "set_subconic3_info", "set_subline3_info",
    "set_subplane3_info", "set_transfo3_double_value", "set_vector3_type", "size",
    "sphere_by_center_and_point3", "sphere_by_center_and_radius3", "sphere_by_four_points3", "subconic3",
    "subline3", "subplane3", "subtype_name", "symbol",
    "tetrahedron_by_four_points3", "threshold", "tool_disabled_if_ctrl", "tool_disabled_unless_ctrl",
    "trace3", "trace_of_object3", "transfo3", "triangle_by_three_points3",
    "vanishing_angle", "vanishing_scale", "vector3", "vector_by_two_points3",
    "vector_crossprod_of_two_vectors3", "vector_sum_of_two_vectors3", "vertex_of_polynet3", "vertex_of_subconic3",
    "vertex_of_subline3", "vertex_of_subplane3", "vertex_of_vector3", "vertex_position",
    "volume_of_object3",
]

# Names of the base module bound again with the base module's ids.
BASE_NAMES = {
    "in_object": 2075,
    "in_objects": 2076,
    "out_object": 2099,
    "out_real": 2100,
    "value": 2188,
}

# Fixed points of the numbering, checked on every run.
EXPECTED = {
    "angle_by_circle_arc3": 3000,
    "conic3": 3026,
    "conic_by_five_coplanar_lines3": 3027,
    "line3": 3126,
    "locus1d3": 3135,
    "point3": 3183,
    "volume_of_object3": 3289,
}
EXPECTED_UNBOUND = [3084, 3085, 3156, 3162, 3276]


def table():
    names = sorted(MODULE_NAMES + list(BASE_NAMES), key=lambda s: s.encode("ascii"))
    if len(set(names)) != len(names):
        sys.exit("duplicate names")
    rows, unbound = [], []
    for n, name in enumerate(names):
        place = FIRST_ID + n
        if name in BASE_NAMES:
            rows.append((name, BASE_NAMES[name]))
            unbound.append(place)
        else:
            rows.append((name, place))
    ids = dict(rows)
    for name, expected in EXPECTED.items():
        if ids[name] != expected:
            sys.exit(f"{name}: {ids[name]}, expected {expected}")
    if unbound != EXPECTED_UNBOUND or len(rows) != 290:
        sys.exit(f"unexpected table: {len(rows)} names, unbound {unbound}")
    return rows, unbound


def write(path, text):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    rows, unbound = table()

    cpp = [
        "// Generated by gen-geometry3-strings.py; do not edit.",
        "// The identifiers of the geometry3 module in ascending byte order of their names.",
        "#include <ovxde/DEConsole.h>",
        "#include <ovxde/DEIdentifiers.h>",
        "",
        '#include "Geometry3Classes.h"',
        "",
        "namespace de {",
        "",
        "namespace {",
        "",
        "struct StringEntry {",
        "    const DEWChar* name;",
        "    int id;",
        "};",
        "",
        "const StringEntry kGeometry3Strings[] = {",
    ]
    cpp += [f'    {{u"{name}", {ident}}},' for name, ident in rows]
    cpp += [
        "};",
        "",
        "}  // namespace",
        "",
        f"const int kGeometry3StringCount = {len(rows)};",
        "",
        "const DEWChar* geometry3StringName(int index) {",
        "    return index >= 0 && index < kGeometry3StringCount ? kGeometry3Strings[index].name : nullptr;",
        "}",
        "",
        "int geometry3StringId(int index) {",
        "    return index >= 0 && index < kGeometry3StringCount ? kGeometry3Strings[index].id : 0;",
        "}",
        "",
        "bool registerGeometry3Strings() {",
        "    for (const StringEntry& entry : kGeometry3Strings) {",
        "        const int status = DESetStringIndex(entry.name, entry.id);",
        '        if (DEFailsHere(status > 0, u"" __FILE__, __LINE__, u"status > 0")) return false;',
        "    }",
        "    return true;",
        "}",
        "",
        "}  // namespace de",
        "",
    ]
    write(os.path.join(here, "geometry3-RegisterStrings.cpp"), "\n".join(cpp))

    h = [
        "// Generated by build-common/geometry3-src/gen-geometry3-strings.py; do not edit.",
        "// Identifiers of the geometry3 module; the names it shares with the base",
        "// module keep their constants in <ovxbase/BaseIds.h>.",
        "#ifndef OVXGEOMETRY3_GEOMETRY3IDS_H",
        "#define OVXGEOMETRY3_GEOMETRY3IDS_H",
        "",
    ]
    h += [f"constexpr int DE_ID_{name.upper()} = {ident};" for name, ident in rows
          if name not in BASE_NAMES]
    h += [
        "",
        "// Ids of the module's range that no name is bound to.",
        "constexpr int DE_GEOMETRY3_UNBOUND_IDS[] = {" + ", ".join(map(str, unbound)) + "};",
        "",
        "#endif",
        "",
    ]
    write(os.path.join(root, "de-geometry3", "include", "ovxgeometry3", "Geometry3Ids.h"), "\n".join(h))


if __name__ == "__main__":
    main()
