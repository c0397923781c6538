% string_parse: 10^5 texts of numbers (as "%.6f" writes them) read back as
% numbers with str2double, sixty times.
n = 100000;
x = (1:n)' * 1.37 - 5000.25;
t = strsplit(sprintf("%.6f\n", x), "\n")(1:n);
tic;
for r = 1:60
  y = str2double(t);
end
assert(y(n) == x(n));
printf("string_parse %.6f\n", toc);
