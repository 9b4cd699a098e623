#pragma once

// Wavefront texts of simple closed and open meshes for the contact tests and benchmarks; faces
// counter-clockwise seen from outside.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace pcmtest {

// box [x0, x1] x [y0, y1] x [z0, z1], 12 triangles
inline std::string boxObj(double x0, double x1, double y0, double y1, double z0, double z1) {
  std::ostringstream o;
  o.precision(17);
  for (int k = 0; k < 8; ++k)
    o << "v " << (k & 1 ? x1 : x0) << ' ' << (k & 2 ? y1 : y0) << ' ' << (k & 4 ? z1 : z0) << '\n';
  // quads as vertex ids (1-based: id = 1 + x + 2y + 4z)
  o << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
  return o.str();
}

inline std::string unitCubeObj() { return boxObj(0, 1, 0, 1, 0, 1); }

// plane z = 0 over [-h, h]^2, n x n squares of two triangles, normal +z
inline std::string planeObj(double h, int n) {
  std::ostringstream o;
  o.precision(17);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      o << "v " << -h + 2 * h * i / n << ' ' << -h + 2 * h * j / n << " 0\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = 1 + i + j * (n + 1), b = a + 1, c = a + n + 2, d = a + n + 1;
      o << "f " << a << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' ' << d << '\n';
    }
  return o.str();
}

// sphere of radius R about the origin: nlat rings between the poles, nlon segments; with
// thetaMax < pi only the cap of polar angles up to thetaMax around the south pole (open)
inline std::string sphereObj(double R, int nlat, int nlon, double thetaMax = M_PI) {
  std::ostringstream v, f;
  v.precision(17);
  const bool closed = thetaMax >= M_PI;
  const int rings = closed ? nlat - 1 : nlat;
  v << "v 0 0 " << -R << '\n';  // south pole, id 1
  for (int i = 1; i <= rings; ++i) {
    double theta = thetaMax * i / nlat;
    for (int j = 0; j < nlon; ++j) {
      double phi = 2 * M_PI * j / nlon;
      v << "v " << R * std::sin(theta) * std::cos(phi) << ' ' << R * std::sin(theta) * std::sin(phi)
        << ' ' << -R * std::cos(theta) << '\n';
    }
  }
  auto id = [&](int ring, int j) { return 2 + (ring - 1) * nlon + (j % nlon); };
  for (int j = 0; j < nlon; ++j) f << "f 1 " << id(1, j + 1) << ' ' << id(1, j) << '\n';
  for (int r = 1; r < rings; ++r)
    for (int j = 0; j < nlon; ++j)
      f << "f " << id(r, j) << ' ' << id(r, j + 1) << ' ' << id(r + 1, j + 1) << ' ' << id(r + 1, j)
        << '\n';
  if (closed) {
    v << "v 0 0 " << R << '\n';
    const int north = 2 + rings * nlon;
    for (int j = 0; j < nlon; ++j)
      f << "f " << north << ' ' << id(rings, j) << ' ' << id(rings, j + 1) << '\n';
  }
  return v.str() + f.str();
}

// torus about the z axis: major radius Rm, minor radius r, nu x nv squares
inline std::string torusObj(double Rm, double r, int nu, int nv) {
  std::ostringstream o;
  o.precision(17);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
      o << "v " << (Rm + r * std::cos(v)) * std::cos(u) << ' '
        << (Rm + r * std::cos(v)) * std::sin(u) << ' ' << r * std::sin(v) << '\n';
    }
  auto id = [&](int i, int j) { return 1 + (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      o << "f " << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1)
        << '\n';
  return o.str();
}

// one file of two meshes, the second moved by (dx, 0, 0)
inline std::string mergeObj(const std::string& a, const std::string& b, double dx) {
  std::ostringstream v, f;
  v.precision(17);
  int offset = 0;
  for (int part = 0; part < 2; ++part) {
    std::istringstream in(part == 0 ? a : b);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line.substr(1));
      if (line.rfind("v ", 0) == 0) {
        double x, y, z;
        words >> x >> y >> z;
        v << "v " << x + (part == 1 ? dx : 0.0) << ' ' << y << ' ' << z << '\n';
        ++count;
      } else if (line.rfind("f ", 0) == 0) {
        f << 'f';
        int id;
        while (words >> id) f << ' ' << id + (part == 1 ? offset : 0);
        f << '\n';
      }
    }
    if (part == 0) offset = count;
  }
  return v.str() + f.str();
}

}  // namespace pcmtest
