% array_intrinsics: sums of a 200 x 200 x 200 array along each of its three
% dimensions, its dimensions permuted by (3; 1; 2), and two such arrays
% joined along dim 3; the mean time of 20 rounds after one that warms up,
% with the time of each operation beside the total. Octave stores by
% columns, so the dimension that Orvik's dim 1 reduces (the last, fastest in
% Orvik) is Octave's first.
reps = 20;
x = reshape(mod(0:7999999, 1000) * 0.001, 200, 200, 200);
y = reshape(1 + mod(0:7999999, 999) * 0.002, 200, 200, 200);
s = sum(x, 1); t = permute(x, [2 3 1]); c = cat(3, x, y);
times = zeros(5, 1);
for k = 1:reps
  tic; s = sum(x, 1); times(1) += toc;
  tic; s = sum(x, 2); times(2) += toc;
  tic; s = sum(x, 3); times(3) += toc;
  tic; t = permute(x, [2 3 1]); times(4) += toc;
  tic; c = cat(3, x, y); times(5) += toc;
end
times = times / reps;
names = {"asum1", "asum2", "asum3", "atranspose", "aconcat"};
for i = 1:5
  printf("array_intrinsics_%s %.6f\n", names{i}, times(i));
end
printf("array_intrinsics %.6f\n", sum(times));
