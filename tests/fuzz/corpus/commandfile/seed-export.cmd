[action]
ACTION=export
output file=out.csv
result file=result.ini
[DATA]
report format=pdf
override all=1
export quote strings=0
