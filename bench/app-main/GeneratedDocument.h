// A generated document for the program's benchmarks: the page and 3D view
// of the example (a view turned about the hidden centre of rotation at the
// origin), then free points and lines through them. Half the objects are
// points, the other half lines; with their relations the file holds twice
// that many elements. Point 0 lies at the origin, where the view shows it
// at the centre of its box, and two lines pass through it; the others lie
// scattered through the view and each line joins two neighbours.
#ifndef OVX_BENCH_APP_GENERATEDDOCUMENT_H
#define OVX_BENCH_APP_GENERATEDDOCUMENT_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace appbench {

// The document's head: layer, page, 3D view, its transforms, lens and
// centre of rotation, as in the example.
inline const char* documentHead() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<document>
  <orvelml_version>1.0</orvelml_version>
  <layer>
    <id>%30</id>
    <value>1</value>
  </layer>
  <page>
    <id>%20</id>
    <width>21.000</width>
    <height>29.700</height>
    <views>%21</views>
  </page>
  <gview3>
    <id>%21</id>
    <width>18.000</width>
    <height>15.000</height>
    <x>1.500</x>
    <y>1.500</y>
    <show_locked>true</show_locked>
    <layers>%30</layers>
    <projection>%31</projection>
    <clipping>%32</clipping>
    <surface_clipping>%33</surface_clipping>
    <optics>%34</optics>
  </gview3>
  <point3>
    <id>%40</id>
    <state>defined no_display no_picking</state>
    <value>(0,0,0,1)</value>
  </point3>
  <transfo3>
    <id>%31</id>
  </transfo3>
  <transfo3>
    <id>%32</id>
    <value>((0.1,0,0,0),(0,0.1,0,0),(0,0,0.1,0),(0,0,0,1))</value>
  </transfo3>
  <transfo3>
    <id>%33</id>
    <value>((0.1,0,0,0),(0,0.1,0,0),(0,0,0.1,0),(0,0,0,1))</value>
  </transfo3>
  <photo_lens>
    <id>%34</id>
    <scale>2.000</scale>
    <pcoef>0.020</pcoef>
  </photo_lens>
  <free_crystal_ball3>
    <id>%35</id>
    <azimuth>30.000</azimuth>
    <elevation>20.000</elevation>
    <in_center>%40</in_center>
    <out_transfo>%31</out_transfo>
  </free_crystal_ball3>
  <free_lens>
    <id>%36</id>
    <scale>1.500</scale>
    <out_lens>%34</out_lens>
  </free_lens>
)";
}

// The text of a document of `objects` figure objects (points and lines).
inline std::string generatedDocument(int objects) {
    const int points = objects - objects / 2;
    const int lines = objects / 2;
    // Ids: points from 1000, their relations after them, lines and their
    // relations after those.
    const int pointId = 1000, freeId = pointId + points, lineId = freeId + points, byId = lineId + lines;
    std::ostringstream out;
    out << documentHead();
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16) % 1000 / 1000.0;  // [0, 1)
    };
    for (int i = 0; i < points; ++i) out << "  <point3>\n    <id>%" << pointId + i << "</id>\n  </point3>\n";
    for (int i = 0; i < points; ++i) {
        double x = 0, y = 0, z = 0;
        if (i > 0) {
            // Away from the origin, so that the point there is alone under the pointer.
            x = -6 + 12 * next();
            y = -6 + 12 * next();
            z = -3 + 6 * next();
            if (x * x + y * y < 4) x += x < 0 ? -2 : 2;
        }
        out << "  <free_point_in_space3>\n    <id>%" << freeId + i << "</id>\n    <position>(" << x << ',' << y
            << ',' << z << ",1)</position>\n    <out_point>%" << pointId + i << "</out_point>\n"
            << "  </free_point_in_space3>\n";
    }
    for (int i = 0; i < lines; ++i) out << "  <line3>\n    <id>%" << lineId + i << "</id>\n  </line3>\n";
    for (int i = 0; i < lines; ++i) {
        const int from = i % points, to = (i + 1) % points;
        out << "  <line_by_two_points3>\n    <id>%" << byId + i << "</id>\n    <in_points>%" << pointId + from
            << " %" << pointId + to << "</in_points>\n    <out_line>%" << lineId + i << "</out_line>\n"
            << "  </line_by_two_points3>\n";
    }
    out << "</document>\n";
    return out.str();
}

// Writes the document; answers whether the whole file was written.
inline bool writeGeneratedDocument(const std::string& path, int objects) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << generatedDocument(objects);
    file.close();
    return static_cast<bool>(file);
}

}  // namespace appbench

#endif
