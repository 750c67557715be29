// replaced by the text reader
