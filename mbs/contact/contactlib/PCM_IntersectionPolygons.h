#pragma once

// Intersection-polygon method: segments where faces of E and F cut each other, chained into
// polygons that bound the contact patches; active areas, the faces and vertices of both surfaces
// inside or on the border of a patch; and the elements of those faces. All in surface E's frame.

#include <set>
#include <vector>

#include "PCM_Core.h"

// intersection segment of a face of E and a face of F
struct tisli {
  int state = 0;           // 0 new, 1 degenerate, 2 valid
  int idfe = 0, idff = 0;  // 1-based faces
  pcm_vec3 covp{}, covn{};
};

// chain of lines; a closed polygon's last line is followed by its first
struct tispo {
  std::vector<int> lines;
  bool closed = false;
};

// active area: its polygons, and the 1-based faces and vertices of E and F in it, ascending
struct tacar {
  std::vector<int> ispo;
  std::set<int> facesE, facesF, vertsE, vertsF;
};

// intersection data of one evaluation
struct pcm_intersections {
  std::vector<tisli> lines;
  std::vector<tispo> polys;
  std::vector<tacar> areas;
};

// pass 2 of the detection records the segments; -1 on failure
int pcm_coldet_segments(tcont* cont, pcm_intersections* data, int* npairs, int* nprim);
// number of polygons, or -1
int pcm_creaispo(tcont* cont, pcm_intersections* data);
// number of active areas, or -1
int pcm_findactiveareas(tcont* cont, pcm_intersections* data);
// number of elements found, or -1
int pcm_calcactiveelements(tcont* cont, pcm_intersections* data);
