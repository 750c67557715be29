// replaced by the text writer
