-- functions: SIN COS SQR ATN EXP LOG in one formula, X=1..100, 15000 rounds
R = 0
repeat
  S = 0
  X = 1
  repeat
    S = S + math.sin(X) + math.cos(X) + math.sqrt(X) + math.atan(X) + math.exp(X / 100) + math.log(X)
    X = X + 1
  until not (X <= 100)
  R = R + 1
until not (R < 15000)
print(S)
