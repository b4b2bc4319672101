-- arrays: A[I]=A[I]+B[I]*2 over 1000 elements, 3000 rounds
A = {}
B = {}
for k = 1, 1000 do A[k] = 0; B[k] = k end
R = 0
repeat
  I = 1
  repeat
    A[I] = A[I] + B[I] * 2
    I = I + 1
  until not (I <= 1000)
  R = R + 1
until not (R < 3000)
print(A[1000])
