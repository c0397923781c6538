% string_build: 10^5 numbers formatted with "%.6f" into a cell array of
% strings and joined into one string, forty times (sprintf through num2str,
% and strjoin).
n = 100000;
x = (1:n)' * 1.37 - 5000.25;
tic;
for r = 1:40
  t = cellstr(num2str(x, "%.6f,"));
  s = strjoin(t', "");
end
assert(strcmp(s(end-13:end), "131999.750000,") && !any(s == " "));
printf("string_build %.6f\n", toc);
