// The operation functions of the element-wise layer: one element of the left
// operand with one of the right. Every rule for missing values, NaN, signed
// zeros and division by zero lives here, fixed (no engine setting changes
// them); the kernels that walk the operands have none.
#pragma once

double sp_op_add(double x, double y);
double sp_op_sub(double x, double y);
double sp_op_mul(double x, double y);
double sp_op_div(double x, double y);
double sp_op_min(double x, double y);
double sp_op_max(double x, double y);
double sp_op_eq(double x, double y);
double sp_op_ne(double x, double y);
double sp_op_lt(double x, double y);
double sp_op_gt(double x, double y);
double sp_op_le(double x, double y);
double sp_op_ge(double x, double y);

// Complex forms write both parts and return 0; the comparisons write 1.0 or
// 0.0 to the real part only.
int sp_op_add_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_sub_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_mul_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_div_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_min_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_max_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_eq_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_ne_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_lt_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_gt_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_le_cplx(double* re, double* im, double a, double b, double c, double d);
int sp_op_ge_cplx(double* re, double* im, double a, double b, double c, double d);
