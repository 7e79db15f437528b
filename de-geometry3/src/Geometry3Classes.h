// The module's classes in the order the start-up registers them: the
// alphabetical order of their source files, with parallel_lens and
// photo_lens behind their base lens, and the locus step after line3.
//
// BUILT(name) is a class with its own source file and register_<name>.
// LOCUS_STEP() fetches the procedures of object and gobject for the two locus
// identifiers, which have no class.
#ifndef OVX_GEOMETRY3_GEOMETRY3CLASSES_H
#define OVX_GEOMETRY3_GEOMETRY3CLASSES_H

#include <ovx/DEWChar.h>

// The list takes two macros as parameters and applies the first to each class name and the second
// once, between line3 and the first object image, so each use of the list sees the same classes in
// the same order. It puts no separator between entries: a macro passed in must bring its own
// semicolon or operator. A new class needs one BUILT entry here and a matching register function.
// Each line but the last must end in a backslash, and a line comment inside the list would swallow
// the entries after it, because lines are joined before comments are removed.
#define OVX_GEOMETRY3_CLASSES(BUILT, LOCUS_STEP)                                          \
    BUILT(angle_by_circle_arc3)                                                           \
    BUILT(angle_by_line_and_plane3)                                                       \
    BUILT(angle_by_three_points3)                                                         \
    BUILT(angle_mark3)                                                                    \
    BUILT(area_of_object3)                                                                \
    BUILT(arrowhint3)                                                                     \
    BUILT(box_by_two_points3)                                                             \
    BUILT(circle_arc_by_three_points3)                                                    \
    BUILT(circle_by_axis_and_point3)                                                      \
    BUILT(circle_by_three_points3)                                                        \
    BUILT(circle_by_two_spheres3)                                                         \
    BUILT(circle_on_plane_by_center_and_point3)                                           \
    BUILT(circle_on_plane_by_center_and_radius3)                                          \
    BUILT(cone_by_conic_and_point3)                                                       \
    BUILT(conic_by_five_coplanar_lines3)                                                  \
    BUILT(conic_by_five_coplanar_points3)                                                 \
    BUILT(conic_by_quadric_and_plane3)                                                    \
    BUILT(conic_of_subconic3)                                                             \
    BUILT(conic3)                                                                         \
    BUILT(cylinder_by_axis_and_point3)                                                    \
    BUILT(cylinder_product_of_conic_and_line3)                                            \
    BUILT(cylinder_product_of_conic_and_vector3)                                          \
    BUILT(distance_between_two_objects3)                                                  \
    BUILT(distance_mark3)                                                                 \
    BUILT(dotprod_of_two_vectors3)                                                        \
    BUILT(edge_of_polynet3)                                                               \
    BUILT(edge_of_subplane3)                                                              \
    BUILT(face_of_polynet3)                                                               \
    BUILT(free_crystal_ball3)                                                             \
    BUILT(free_lens)                                                                      \
    BUILT(free_point_in_space3)                                                           \
    BUILT(free_point_on_conic3)                                                           \
    BUILT(free_point_on_line3)                                                            \
    BUILT(free_point_on_plane3)                                                           \
    BUILT(free_point_on_quadric3)                                                         \
    BUILT(half_plane_by_line_and_point3)                                                  \
    BUILT(half_plane_by_three_points3)                                                    \
    BUILT(label_of_angle_mark3)                                                           \
    BUILT(label_of_conic3)                                                                \
    BUILT(label_of_subconic3)                                                             \
    BUILT(label_of_distance_mark3)                                                        \
    BUILT(label_of_line3)                                                                 \
    BUILT(label_of_subline3)                                                              \
    BUILT(label_of_plane3)                                                                \
    BUILT(label_of_subplane3)                                                             \
    BUILT(label_of_point3)                                                                \
    BUILT(label_of_polynet3)                                                              \
    BUILT(label_of_quadric3)                                                              \
    BUILT(label_of_vector3)                                                               \
    BUILT(length_of_object3)                                                              \
    BUILT(lens)                                                                           \
    BUILT(line_by_two_planes3)                                                            \
    BUILT(line_by_two_points3)                                                            \
    BUILT(line_of_subline3)                                                               \
    BUILT(line_of_vector3)                                                                \
    BUILT(line_parallel_to_line_by_point3)                                                \
    BUILT(line_perpendicular_to_line_by_point3)                                           \
    BUILT(line_perpendicular_to_line_in_plane_by_point3)                                  \
    BUILT(line_perpendicular_to_plane_by_point3)                                          \
    BUILT(line3)                                                                          \
    LOCUS_STEP()                                                                          \
    BUILT(object_image_by_axis_and_angle_rotation3)                                       \
    BUILT(object_image_by_axis_and_points_rotation3)                                      \
    BUILT(object_image_by_center_and_factor_inversion3)                                   \
    BUILT(object_image_by_dilation3)                                                      \
    BUILT(object_image_by_line_reflection3)                                               \
    BUILT(object_image_by_plane_reflection3)                                              \
    BUILT(object_image_by_point_reflection3)                                              \
    BUILT(object_image_by_reference_sphere_inversion3)                                    \
    BUILT(object_image_by_translation3)                                                   \
    BUILT(plane_bisector_by_three_points3)                                                \
    BUILT(plane_by_line_and_point3)                                                       \
    BUILT(plane_by_three_points3)                                                         \
    BUILT(plane_by_two_coplanar_lines3)                                                   \
    BUILT(plane_of_subplane3)                                                             \
    BUILT(plane_parallel_to_plane_by_point3)                                              \
    BUILT(plane_perpendicular_bisector_of_segment3)                                       \
    BUILT(plane_perpendicular_bisector_of_two_points3)                                    \
    BUILT(plane_perpendicular_to_line_by_point3)                                          \
    BUILT(plane3)                                                                         \
    BUILT(point_by_line_and_plane3)                                                       \
    BUILT(point_by_real_and_conic3)                                                       \
    BUILT(point_by_real_and_line3)                                                        \
    BUILT(point_by_three_numbers3)                                                        \
    BUILT(point_by_three_planes3)                                                         \
    BUILT(point_by_two_coplanar_lines3)                                                   \
    BUILT(point_middle_of_segment3)                                                       \
    BUILT(point_middle_of_two_points3)                                                    \
    BUILT(point3)                                                                         \
    BUILT(pointhint3)                                                                     \
    BUILT(points_by_circle_and_sphere3)                                                   \
    BUILT(points_by_line_and_conic3)                                                      \
    BUILT(points_by_line_and_quadric3)                                                    \
    BUILT(points_by_plane_and_conic3)                                                     \
    BUILT(points_by_three_surfaces3)                                                      \
    BUILT(points_by_two_circles3)                                                         \
    BUILT(points_by_two_coplanar_circles3)                                                \
    BUILT(polar_line_by_point_and_conic3)                                                 \
    BUILT(polar_plane_by_point_and_quadric3)                                              \
    BUILT(polar_point_by_line_and_conic3)                                                 \
    BUILT(polar_point_by_plane_and_quadric3)                                              \
    BUILT(polygon_by_n_coplanar_points3)                                                  \
    BUILT(polynet_by_polygon_and_point3)                                                  \
    BUILT(polynet_convex_by_n_points3)                                                    \
    BUILT(polynet_copy_by_three_points3)                                                  \
    BUILT(polynet_free_folding_from_polynet3)                                             \
    BUILT(polynet_intersection_with_half_space3)                                          \
    BUILT(polynet_intersection_with_visible_half_space3)                                  \
    BUILT(polynet_product_of_subplane_and_vector3)                                        \
    BUILT(polynet3)                                                                       \
    BUILT(quadric3)                                                                       \
    BUILT(ray_by_two_points3)                                                             \
    BUILT(reference_polynet_on_plane_by_face_center_and_point3)                           \
    BUILT(reference_polynet_on_regular_polygon3)                                          \
    BUILT(regular_polygon_by_axis_and_point3)                                             \
    BUILT(regular_polygon_on_plane_by_center_and_point3)                                  \
    BUILT(sector_by_three_points3)                                                        \
    BUILT(segment_by_two_points3)                                                         \
    BUILT(sphere_by_center_and_point3)                                                    \
    BUILT(sphere_by_center_and_radius3)                                                   \
    BUILT(sphere_by_four_points3)                                                         \
    BUILT(subconic3)                                                                      \
    BUILT(subline3)                                                                       \
    BUILT(subplane3)                                                                      \
    BUILT(tetrahedron_by_four_points3)                                                    \
    BUILT(trace_of_object3)                                                               \
    BUILT(trace3)                                                                         \
    BUILT(transfo3)                                                                       \
    BUILT(triangle_by_three_points3)                                                      \
    BUILT(vector_by_two_points3)                                                          \
    BUILT(vector_crossprod_of_two_vectors3)                                               \
    BUILT(vector_sum_of_two_vectors3)                                                     \
    BUILT(vector3)                                                                        \
    BUILT(vertex_of_polynet3)                                                             \
    BUILT(vertex_of_subconic3)                                                            \
    BUILT(vertex_of_subline3)                                                             \
    BUILT(vertex_of_subplane3)                                                            \
    BUILT(vertex_of_vector3)                                                              \
    BUILT(volume_of_object3)                                                              \
    BUILT(parallel_lens)                                                                  \
    BUILT(photo_lens)

namespace de {

// Declarations of the registration functions of the built classes.
#define OVX_GEOMETRY3_DECLARE_REGISTER(name) bool register_##name();
// Expands to nothing, because the locus step has no class and so no function to declare. It still
// needs its empty parameter list, since the class list writes the step as a call.
#define OVX_GEOMETRY3_IGNORE_LOCUS()
// Expands to one declaration per class: BUILT(lens) becomes bool register_lens(); with the
// semicolon coming from the macro body. The expansion stands inside namespace de, so the
// definitions must be in that namespace too, or calls through these declarations fail to link.
// Both helper macros are undefined straight afterwards, which keeps them from the files that
// include this header and leaves only the class list for them to expand in their own way.
OVX_GEOMETRY3_CLASSES(OVX_GEOMETRY3_DECLARE_REGISTER, OVX_GEOMETRY3_IGNORE_LOCUS)
#undef OVX_GEOMETRY3_DECLARE_REGISTER
#undef OVX_GEOMETRY3_IGNORE_LOCUS

// The identifier table (geometry3-RegisterStrings.cpp): true when all 290
// names were bound; stops at the first refused binding.
bool registerGeometry3Strings();
// A const at namespace scope has internal linkage unless it is declared extern, so the file that
// defines the count must see this declaration or repeat extern. Other files get the value only at
// link time and cannot use it as a constant expression, for example as an array size.
extern const int kGeometry3StringCount;
const DEWChar* geometry3StringName(int index);
int geometry3StringId(int index);

// Runs every registration in order and the locus step; true when all
// succeeded.
bool registerGeometry3Classes();

}  // namespace de

#endif
