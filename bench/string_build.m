% string_build: 10^5 numbers formatted with "%.6f" into a cell array of
% strings and joined into one string, ten times (sprintf and strjoin).
n = 100000;
x = (1:n)' * 1.37 - 5000.25;
tic;
for r = 1:10
  t = strsplit(sprintf("%.6f,\n", x), "\n");
  s = strjoin(t(1:n), "");
end
assert(strcmp(s(end-13:end), "131999.750000,"));
printf("string_build %.6f\n", toc);
