-- scalar loop: S=S+I*2 over I=0..999, 9000 rounds
R = 0
repeat
  S = 0
  I = 0
  repeat
    S = S + I * 2
    I = I + 1
  until not (I < 1000)
  R = R + 1
until not (R < 9000)
print(S)
