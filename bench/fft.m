% fft: the complex transform of 2^20 points; fft_real: the transform of a
% real column of 2^20 points; fft_real_smooth: of a real column of
% 2^6 3^3 5^2 7 = 302400 points. Each the mean over 10 calls after one that
% warms up.
function secs = timed(x)
  reps = 10;
  y = fft(x);
  tic;
  for i = 1:reps
    y = fft(x);
  end
  secs = toc / reps;
end
printf("fft %.6f\n", timed(complex(rand(1, 1048576), rand(1, 1048576))));
printf("fft_real %.6f\n", timed(rand(1048576, 1)));
printf("fft_real_smooth %.6f\n", timed(rand(302400, 1)));
