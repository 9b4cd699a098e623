#pragma once

// The text rules of the studio's dialog fields, without window code: names, numbers, vectors
// and pairs as typed, and the texts the dialogs write back. Numbers are read and written in the
// "C" locale.
#include <string>

/// The text with every blank (' ', not tabs) replaced by '_'.
std::string GUI_blanksToUnderscores(std::string text);

/// True when the text holds neither '%' nor a control character: the solver-input reader cuts a
/// value at '%', and a line break would end it.
bool GUI_isPlainText(const std::string& text);

/// True for "GROUND" in any case, the name the writers give the ground.
bool GUI_isGroundName(const std::string& name);

/// Reads `count` numbers separated by exactly count - 1 commas. Each part is a number with
/// optional blanks around it and nothing else. False, with values unchanged, for an empty text,
/// another number of commas, a part that is not a number in full ("1.5x", "l400"), or a value
/// that is not finite (nan, inf, overflow).
bool GUI_readNumbers(const std::string& text, int count, double* values);

/// One number by the rule of GUI_readNumbers.
bool GUI_readNumber(const std::string& text, double& value);

/// A whole number in the range of int, written as any number GUI_readNumber reads ("12",
/// "1e3"); false, with value unchanged, for a fraction or another text.
bool GUI_readInteger(const std::string& text, int& value);

/// |v|, computed without overflow for large components.
double GUI_length(const double v[3]);

/// Scales v to length 1; false, with v unchanged, for a zero or non-finite vector.
bool GUI_normalise(double v[3]);

/// out = a x b
void GUI_cross(const double a[3], const double b[3], double out[3]);

/// The value printed with the printf format (one double conversion, e.g. "%lf" or "%.8lf")
/// when that text reads back within a millionth of the value, else printed with "%.10g", so
/// that a small value such as 1e-9 is not shown as 0.
std::string GUI_formatNumber(double value, const char* format);

/// The values formatted each with GUI_formatNumber, joined by ", ".
std::string GUI_formatNumbers(const double* values, int count, const char* format);

/// A body's display geometry text names a mesh file when it contains ".stl" or ".obj".
bool GUI_isMeshPath(const std::string& geometry);

enum class GUI_Shape { None, Sphere, Cylinder, Cone, Box };

/// How many numbers the shape's text carries: 1 (diameter), 2 (diameter, height), 2 or 3 (edges).
int GUI_shapeNumberCount(GUI_Shape shape);

/// The simple shape a geometry text names by the keyword it begins with ("Sphere", "Cylinder",
/// "Cone", "Box", tested in this order, case-sensitive), None for a mesh path or another text.
/// The first word is skipped whatever its length ("Spheres 4" is a sphere of diameter 4); the
/// finite numbers after it, up to the shape's count, go to `numbers`, and `count` says how many
/// were read.
GUI_Shape GUI_readShape(const std::string& geometry, double numbers[3], int& count);
