var a = 12.5, b = 7, c = 3;
var total = 0;
for (var i = 0; i < 10; i++) {
  total += (a * i + b) / c;
}
var weight = 72.4;
var height = 1.78;
var bmi = weight / (height * height);
var rounded = Math.round(bmi * 10) / 10;
var label = rounded < 18.5 ? "under" : rounded < 25 ? "normal" : "over";
var parts = ["BMI", rounded.toFixed(1), label];
var text = parts.join(" ");
var dose = Math.min(100, Math.max(0, weight * 1.2));
var check = (text.length + dose + total) % 97;
var flags = [];
if (check > 50) flags.push("high");
if (label !== "normal") flags.push("bmi");
var date = new Date(2024, 0, 15);
var days = Math.floor((date - new Date(2024, 0, 1)) / 86400000);
result = check + flags.length + days;
