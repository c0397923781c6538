% fftn: the complex transform of 3^5 5^3 7 = 212625 points (a row; fftn_column: a column), the mean over 1500
% calls after one that warms up; fftn_2d: the 2-D complex transform of a
% 480 x 720 matrix, the mean over 800 calls after one that warms up.
function secs = timed(x, reps)
  y = fftn(x);
  tic;
  for i = 1:reps
    y = fftn(x);
  end
  secs = toc / reps;
end
printf("fftn %.6f\n", timed(complex(rand(1, 212625), rand(1, 212625)), 1500));
printf("fftn_column %.6f\n", timed(complex(rand(212625, 1), rand(212625, 1)), 1500));
printf("fftn_2d %.6f\n", timed(complex(rand(480, 720), rand(480, 720)), 800));
