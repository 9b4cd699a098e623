#pragma once

// Intersection-polygon method: segments where faces of E and F cut each other, chained into
// polygons that bound the contact patches; active areas, the faces and vertices of both surfaces
// inside or on the border of a patch; and the elements of those faces. All in surface E's frame.

#include "PCM_Core.h"

// pass 2 of the detection records the segments; -1 on failure
int pcm_coldet_segments(tcont* cont, pcm_intersections* data, int* npairs, int* nprim);
// number of polygons, or -1
int pcm_creaispo(tcont* cont, pcm_intersections* data);
// number of active areas, or -1
int pcm_findactiveareas(tcont* cont, pcm_intersections* data);
// number of elements found, or -1
int pcm_calcactiveelements(tcont* cont, pcm_intersections* data);
