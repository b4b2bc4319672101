-- strings: append 'ab' 16 times, compare, 300000 rounds
S2 = 'abababababababababababababababab'
R = 0
repeat
  S1 = ''
  K = 0
  repeat
    S1 = S1 .. 'ab'
    K = K + 1
  until not (K < 16)
  if S1 ~= S2 then break end
  R = R + 1
until not (R < 300000)
print(R)
