#pragma once
// Double-precision elementary functions built only from IEEE basic operations,
// so that every build computes the same bits (the C libraries of the native
// and the Windows build differ in their last bits).
namespace detmath {

double Exp2(double x);  // 2^x
double Log2(double x);  // x > 0; NaN for x < 0 or NaN, -inf for 0
double Sin(double x);
double Cos(double x);
double Tan(double x);

inline constexpr double kPi = 3.14159265358979323846;

}  // namespace detmath
