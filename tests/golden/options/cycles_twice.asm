 nop ; a comment that runs past the cut
