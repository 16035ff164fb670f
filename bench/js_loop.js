var s = "The quick brown fox jumps over the lazy dog 0123456789";
var h = 0, n = s.length;
for (var i = 0; i < 20000; i++) {
  h = (h * 31 + s.charCodeAt(i % n)) | 0;
  h ^= Math.floor(Math.abs(h) / 7);
  if (s.charAt(i % n) === " ") h = Math.max(h, i) | 0;
}
result = h;
