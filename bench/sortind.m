% sortind: the sort order and unique of 10^7 uniform random numbers, and the
% group means of a 10^6 x 10 matrix over 1000 groups keyed by its first
% column (accumarray per column); the sum of the three times.
x = rand(1e7, 1);
g = [floor(rand(1e6, 1) * 1000), rand(1e6, 9)];
tic;
[~, i] = sort(x);
u = unique(x);
[keys, ~, k] = unique(g(:, 1));
n = accumarray(k, 1);
a = [keys, zeros(numel(keys), 9)];
for j = 2:10
  a(:, j) = accumarray(k, g(:, j)) ./ n;
end
t = toc;
assert(numel(i) == 1e7 && rows(a) == 1000);
printf("sortind %.6f\n", t);
